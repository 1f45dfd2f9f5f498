// Ids of the string table's entries. An entry whose text starts with "!" is continued
// by the next id; LoadMessage assembles such chains.
#pragma once

// Names the numbers under which the setup's texts are looked up; LoadStringA receives some of them
// unchanged, so each value has to equal its entry's id in the string resource.
enum TextId : unsigned {
    TEXT_FOLDER_NOT_CREATED     = 1004,
    TEXT_CONFIRM_CANCEL         = 1005,
    TEXT_INSTALL_FAILED         = 1006,
    TEXT_FILE_MISSING           = 1013,
    TEXT_SAME_FOLDER            = 1016,
    TEXT_CANNOT_OPEN            = 1017,
    TEXT_CANNOT_OPEN_FOR_WRITE  = 1018,
    TEXT_WRITE_ERROR            = 1019,
    // Loaded into the 29 bytes of SetupCaption, so a text over 28 characters is cut.
    TEXT_SETUP_CAPTION          = 1021,
    // Compared with whole window titles to detect the running program; a text that differs from
    // the real title finds nothing.
    TEXT_ZEDOZI_HOME_TITLE      = 1022,
    TEXT_TIME_STAMP_MISMATCH    = 1023,
    TEXT_INVALID_FOLDER         = 1024,
    TEXT_CORVEX_RUNNING         = 1025,
    TEXT_ZEDOZI_HOME_RUNNING    = 1026,
    TEXT_WAIT_FOR_EXTENSION     = 1029,
    TEXT_CANNOT_CREATE_OUTPUT   = 1030,
    TEXT_CANNOT_OPEN_INPUT      = 1031,
    TEXT_UNKNOWN_METHOD         = 1032,
    TEXT_BAD_CRC                = 1033,
    TEXT_BAD_HEADER             = 1034,
    TEXT_OUT_OF_MEMORY          = 1035,
    TEXT_WRITE_FAILED           = 1036,
    TEXT_READ_FAILED            = 1037,
    // The ids 1040 to 1042 have no names here but are taken by the continuations, so a new entry
    // cannot use them.
    TEXT_EXTENSION_NOT_CLOSED   = 1039,  // chain 1039..1042
    TEXT_ADDON_NOT_CLOSED       = 1044,  // chain 1044..1045
    TEXT_EXTENSION_SWITCHED_OFF = 1046,  // chain 1046..1048
    TEXT_OLD_VERSION_IN_FOLDER  = 1049,
    TEXT_FOLDER_READ_ONLY       = 1050,
    TEXT_OLD_VERSION_DELETED    = 1051,
    TEXT_WINDOWS_UNSUPPORTED    = 1052,
    TEXT_EXTENSION_NO_ACCESS    = 1053,
    TEXT_EXTENSION_NOT_CREATED  = 1054,
    TEXT_FILE_IN_USE            = 1055,
    TEXT_BROWSE_TITLE           = 1056,
    TEXT_NO_ADMIN_RIGHTS        = 1057,
};
