/* Preloaded into every 32-bit program run by qemu-i386 (scripts/i386-emulated): mmap64 with
   MAP_FIXED_NOREPLACE answers as the kernel does. qemu-user 7.2 (Debian 12) takes the flag
   for a mere hint and maps elsewhere when the place is taken; Wine's 32-bit loader, which
   reserves its address space with such calls and halves the range at each refusal, keeps
   every such stray above its user-space limit as reserved, until each try fails: some
   46,000 calls and over a minute for each Wine process started. Built with -m32 and
   -nostdlib, without headers: nothing but the 32-bit libc that Wine needs anyway. */
#define MAP_FAILED ((void *)-1)
#define MAP_FIXED_NOREPLACE 0x100000
#define EEXIST 17
#define RTLD_NEXT ((void *)-1)

typedef unsigned int size_t;
typedef long long off64_t;
typedef void *(*mmap64_function)(void *, size_t, int, int, int, off64_t);

extern void *dlsym(void *handle, const char *name);
extern int munmap(void *address, size_t length);
extern int *__errno_location(void);

void *mmap64(void *address, size_t length, int protection, int flags, int fd, off64_t offset)
{
    static mmap64_function next;
    if (next == 0)
        next = (mmap64_function)dlsym(RTLD_NEXT, "mmap64");
    void *mapped = next(address, length, protection, flags, fd, offset);
    if ((flags & MAP_FIXED_NOREPLACE) && mapped != MAP_FAILED && mapped != address) {
        munmap(mapped, length);
        *__errno_location() = EEXIST;
        return MAP_FAILED;
    }
    return mapped;
}
