#pragma once

namespace zarn::host {

// Keeps freed heap memory in the process for the next answer instead of
// handing it back to the system after every call. Large answers (a megabyte
// of proposals, half a megabyte per sleeve) were otherwise built in fresh
// pages each time, and a page's first touch costs more than writing it:
// 200 proposal scans in a row on ten years of data took 2.5-3.5 s instead
// of 1.5 s, with 110,000 page faults instead of 1,800.
void keep_freed_heap_memory();

// Hands the heap's freed memory back to the system. Kept memory pays only
// when the next answers reuse it: after a request far larger than the
// ordinary ones (millions of values, each a block of its own) it would
// otherwise stay with the program for good.
void give_back_freed_heap_memory();

}  // namespace zarn::host
