/* Locks the keyboard and the mouse of the X11 display for as long as the calling process wants.
 * Each function returns a one-byte truth value and may be called from C or C++.
 *
 * LockKeyboard, LockMouse: false when that lock is already on (nothing changes) or cannot be
 *   taken (no X11 display, a Wayland session, another client holding the device); otherwise true.
 *   The module argument is accepted for callers written for hook-based locking and is not used.
 * UnlockKeyboard, UnlockMouse: true when that lock is off afterwards, including when it was off.
 * IsLockKeyboard, IsLockMouse: true while this process holds that lock.
 *
 * The locks belong to the calling process: they end when it unlocks, unloads the library or ends.
 */
#ifndef ZKLOCK_H
#define ZKLOCK_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#define ZKLOCK_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

ZKLOCK_EXPORT bool LockKeyboard(void* module);
ZKLOCK_EXPORT bool UnlockKeyboard(void);
ZKLOCK_EXPORT bool LockMouse(void* module);
ZKLOCK_EXPORT bool UnlockMouse(void);
ZKLOCK_EXPORT bool IsLockKeyboard(void);
ZKLOCK_EXPORT bool IsLockMouse(void);

#ifdef __cplusplus
}
#endif

#endif
