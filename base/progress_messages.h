// What the extraction engine and the progress dialog share: the dialog's two private
// messages and the unit both count progress in. The engine sends, transfer/ answers.
// Plain numbers, without the system's headers: the portable engine includes this too.
#pragma once

// Private messages to the progress dialog.
constexpr unsigned PDM_SETNAME = 1302;   // lParam: the entry being decoded (text)
constexpr unsigned PDM_PROGRESS = 1304;  // wParam: engine progress in units of
                                         // MeterUnitBytes; the reply is CancelFlag

// Bytes in one unit of the meter: engine progress and copied bytes count in it.
constexpr unsigned MeterUnitBytes = 10240;
