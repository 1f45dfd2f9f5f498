// The fixed names the product shares with the system and with its own other programs:
// window classes, files, registry keys and values, class ids. Each is written here once;
// the setup, the stub library (shlstub/), the resources and the tests' stand-ins use them.
// Names that the stub library or a resource script needs are macros: they expand to
// plain string literals, which the stub lays out byte by byte (a named array would be
// padded) and which the resource compiler can read.
#pragma once

// Window classes. The main program's two (a newer and an older version), the Windows File
// Manager's frame, and the Meter control of dialog 300.
constexpr const char CorvexWindowClass[] = "CorvexWClass";
constexpr const char Corvex2WindowClass[] = "Corvex2WClass";
constexpr const char FileManagerWindowClass[] = "WFS_Frame";
#define METER_CLASS_NAME "Meter"

// The product's folder name: the proposed folder below the program-files folder, and the
// folder the setup proposes when it knows no other.
#define PRODUCT_FOLDER_NAME "Corvex"
#define FALLBACK_INSTALL_FOLDER "C:\\" PRODUCT_FOLDER_NAME

// The medium's archive, beside SETUP.EXE.
#define SETUP_ARCHIVE_NAME "setup.cx"

// The product's files in the install folder, as the setup names them: the main program
// as it is extracted (its last character '_'; MainProgramName in base/values.h is its
// final name) and as a file in use is named, and the old 16-bit main program.
#define EXTRACTED_MAIN_PROGRAM_NAME "corvex32.ex_"
#define MAIN_PROGRAM_FILE_NAME "corvex32.exe"
#define OLD_PROGRAM_NAME "corvex.exe"

// The stub shell-extension library the setup writes, and the real extension it serves.
#define STUB_LIBRARY_NAME "CXSHLSTB.DLL"
#define REAL_EXTENSION_NAME "cxshlex1.dll"

// The class id the stub library serves in front of the real extension: the first of the
// product's shell-extension classes below.
#define STUB_CLASS_ID "{3f8a61d4-5c27-11ce-8b14-6a7c2e91d0f0}"

// The classes of the product's shell extensions (below CLASS_IDS_KEY), the
// handler keys that name them under names of the product's own, and the .ZIP type's
// info-tip handler: sixteen keys in all, which the setup removes.
constexpr const char *const ShellExtensionClassIds[] = {
    STUB_CLASS_ID,                            "{3f8a61d5-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d6-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d7-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d0-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d1-5c27-11ce-8b14-6a7c2e91d0f0}",
    "{3f8a61d2-5c27-11ce-8b14-6a7c2e91d0f0}", "{3f8a61d3-5c27-11ce-8b14-6a7c2e91d0f0}",
};
constexpr const char *const ShellExtensionHandlerKeys[] = {
    "Corvex\\shellex\\DropHandler",
    "Directory\\shellex\\DragDropHandlers\\Corvex",
    "Drive\\shellex\\DragDropHandlers\\Corvex",
    "Folder\\shellex\\DragDropHandlers\\Corvex",
    "*\\shellex\\ContextMenuHandlers\\Corvex",
    "Folder\\shellex\\ContextMenuHandlers\\Corvex",
    "Directory\\shellex\\ContextMenuHandlers\\Corvex",
};
// The info-tip handler's name is the system's info-tip interface, not one of the
// product's classes: whichever archiver owns the .ZIP type registers its handler here, and
// the key is the product's only while its default value names one of the product's classes.
constexpr const char InfoTipHandlerKey[] = ".ZIP\\ShellEx\\{00021500-0000-0000-c000-000000000046}";

// The key of the system's classes below HKEY_CLASSES_ROOT.
#define CLASS_IDS_KEY "CLSID"

// The system's program-files folder (below HKEY_LOCAL_MACHINE), and the open command of an
// existing installation (below HKEY_CLASSES_ROOT), read for the proposed folder.
constexpr const char ProgramFilesKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char ProgramFilesValue[] = "ProgramFilesDir";
constexpr const char OpenCommandKey[] = "Corvex\\shell\\open\\command";

// The vendor's key below HKEY_CURRENT_USER, and what lives under it.
#define VENDOR_KEY "Software\\Orlend Works"
// Where the running Hotlist tray tool keeps its window handle, as decimal text.
constexpr const char HotlistKey[] = VENDOR_KEY "\\Corvex\\Corvex";
constexpr const char HotlistValue[] = "Hotlist Window Handle";
// The global atom the running Hotlist tray tool holds.
constexpr const char HotlistAtom[] = "Corvex Hotlist Active";
// The value that keeps the shell extension switched off.
constexpr const char ShellExtensionSwitchKey[] = VENDOR_KEY "\\Corvex\\fm";
constexpr const char ShellExtensionSwitchValue[] = "shlExt";

// The File Manager's profile, and the entry that names the product's add-on library.
constexpr const char FileManagerProfile[] = "winfile.ini";
constexpr const char FileManagerAddOnSection[] = "AddOns";
constexpr const char FileManagerAddOnKey[] = "Corvex";

// The administrator probe: a key below the classes key (CLASS_IDS_KEY) is created (or, if it
// exists, a value in it is written) and removed again at once.
constexpr const char AdminProbeKey[] = "{00000000-0000-0000-0000-000000000000}";
constexpr const char AdminProbeValue[] = "R4TN8QH2LD6PV";
