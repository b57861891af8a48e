#ifndef VEXMIRA_APP_DISPLAY_GUARD_H
#define VEXMIRA_APP_DISPLAY_GUARD_H

#include <QtGlobal>

// Qt ends the process with its own English text and an abort (status 134)
// when the display the environment names cannot be opened. While a guard
// lives (around the application object's construction), that fatal end
// prints the program's Spanish message instead and exits with status 1, as
// a start without any display does; the platform's warnings meanwhile are
// held back, and passed on if the start succeeds.
class CDisplayGuard {
public:
    CDisplayGuard();
    ~CDisplayGuard();
    CDisplayGuard(const CDisplayGuard&) = delete;
    CDisplayGuard& operator=(const CDisplayGuard&) = delete;

private:
    QtMessageHandler m_previous;
};

#endif
