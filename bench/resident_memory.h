#pragma once
// This process's memory from the kernel's account, KiB; -1 when unread.
long ResidentKiB();      // resident now
long PeakResidentKiB();  // the most resident so far
