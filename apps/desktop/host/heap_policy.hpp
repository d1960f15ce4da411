#pragma once

namespace zarn::host {

// Keeps freed heap memory in the process for the next answer instead of
// handing it back to the system after every call. Large answers (a megabyte
// of proposals, half a megabyte per sleeve) were otherwise built in fresh
// pages each time, and a page's first touch costs more than writing it:
// 200 proposal scans in a row on ten years of data took 2.5-3.5 s instead
// of 1.5 s, with 110,000 page faults instead of 1,800.
void keep_freed_heap_memory();

}  // namespace zarn::host
