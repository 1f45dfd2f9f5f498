// Owner of the progress dialog's value that the copy reads (CancelFlag, which the engine
// reads too, lives in base/values.h).
#include "transfer/progress.h"

DWORD ExtractSteps;
