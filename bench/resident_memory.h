#pragma once
// This process's resident memory now, from the kernel's account; -1 when unread.
long ResidentKiB();
