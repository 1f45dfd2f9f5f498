// The entry point: the setup's steps from start to hand-off, in order. Every end of the
// program returns 0.
#include "setup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    StartSetup(instance);
    if (!WaitForRunningPrograms())
        return 0;
    CloseHotlist();
    ParseCommandLine(commandLine);
    RecordSetupLocation();

    // The folder dialog and the work phase come next; until they exist the setup ends here.
    return 0;
}
