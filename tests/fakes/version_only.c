/* A library that is nothing but its version resource: a stand-in for an HTML Help
   control or a stub library of a known version. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
