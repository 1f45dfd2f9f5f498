// Dialog 400, the HTML Help refusal, and its controls: the ids its resource script
// (htmlhelp.rc) and its code share. Plain macros, which the resource compiler reads.
#pragma once

#define IDD_HTMLHELP 400
#define IDC_HTMLHELP_ICON 401
#define IDC_HTMLHELP_WEB 402
