// Dialog 300, the progress dialog, and its controls: the ids its resource script
// (progress.rc) and its code share. Plain macros, which the resource compiler reads.
#pragma once

#define IDD_PROGRESS 300
#define IDC_PROGRESS_METER 100
#define IDC_PROGRESS_TITLE 103  // the fixed line "Installiere"
#define IDC_PROGRESS_NAME 104   // the file being worked on
