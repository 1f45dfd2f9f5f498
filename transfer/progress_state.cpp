// Owner of the progress dialog's values that the engine and the copy read.
#include "transfer/progress.h"

int CancelFlag;
DWORD ExtractSteps;
