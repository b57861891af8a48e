#ifndef VEXMIRA_RES_LICENCE_NOTICE_H
#define VEXMIRA_RES_LICENCE_NOTICE_H

// The copyright and licence line of the About box and of both programs'
// --version, as the GPL asks a program to state. Plain ASCII, so that any
// locale prints it, and free of Qt, so that the renderer shares it.
inline constexpr char kLicenceNotice[] =
    "Copyright (C) 2026 The Vexmira developers. Free software under GPL-3.0-or-later, with no warranty.";

#endif
