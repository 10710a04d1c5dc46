#pragma once
// Fails the N-th allocation the program makes, to prove that every one of them
// ends in a report or a retry. Linked into its one test alone: it replaces the
// global operator new and delete, mmap and libjpeg's decompressor creation for
// the whole executable.
//
// Counted are the allocations of the executable's own code (orlavo_lib is linked
// into it statically): operator new called from it, anonymous mmap called from it
// (the bitmaps), and every allocation through libjpeg's memory manager of a
// decompressor it created. Qt's own allocations (in its shared libraries) and
// plain malloc are not counted.

// Counts from now on; the failAt-th counted allocation fails, once (0: none fails).
void ArmAllocations(long failAt);
// Stops counting; how many allocations were counted since ArmAllocations.
long DisarmAllocations();
// Whether the allocation chosen to fail was reached since ArmAllocations.
bool AllocationFailed();
