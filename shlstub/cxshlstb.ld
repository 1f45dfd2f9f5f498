/* Section layout of CXSHLSTB.DLL: five sections instead of the usual nine, so that the
   headers and the sections fit in 5,120 bytes (each section fills whole 512-byte blocks
   of the file): code with its constants (1,024 bytes at most), the export table, the
   import tables with the writable values, the resources and the relocations.
   The import directory is taken from the symbols .idata$2 to .idata$6 (as RVAs), so
   the import tables need no section of their own. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    /* The jump stubs of the import libraries are left out: every call goes through
       the import address table (a call to a stub would fail the link). */
    *(EXCLUDE_FILE (*libkernel32.a:* *libuser32.a:* *libadvapi32.a:*) .text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .edata BLOCK(__section_alignment__) :
  {
    KEEP (*(.edata))
  }
  .data BLOCK(__section_alignment__) :
  {
    ".idata$2" = . - __image_base__;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* The end of the import directory. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    ".idata$4" = . - __image_base__;
    KEEP (SORT(*)(.idata$4))
    ".idata$5" = . - __image_base__;
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    ".idata$6" = . - __image_base__;
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    . = ALIGN(4);
    *(.data)
    *(SORT(.data$*))
    *(.bss)
    *(SORT(.bss$*))
    *(COMMON)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    *libkernel32.a:*(.text)
    *libuser32.a:*(.text)
    *libadvapi32.a:*(.text)
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.eh_frame*)
    *(.ctors)
    *(.dtors)
  }
}
