#ifndef VEXMIRA_UI_LOCK_KEYS_H
#define VEXMIRA_UI_LOCK_KEYS_H

// Which lock keys are toggled on.
struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;

    friend bool operator==(const LockKeys&, const LockKeys&) = default;
};

// The keyboard's real lock state under X11; all off where the platform
// gives no way to read it.
LockKeys ReadLockKeys();

#endif
