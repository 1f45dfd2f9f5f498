// Stand-in of Corvex Zedozi Home: a top-level window titled "Corvex Zedozi Home", or the
// title given with "/title TEXT", until it is closed.
#include "tests/standins/standin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int)
{
    char title[256] = "Corvex Zedozi Home";
    ArgumentValue(arguments, "/title", title, sizeof title);
    return RunWindow("ZedoziHomeStandIn", title, nullptr);
}
