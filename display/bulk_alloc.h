// Block allocation for the scrollback's pools.
#pragma once

// One block of objects of object_size bytes (rounded up to 4) chained into a
// free list through their first pointer-sized word; *count receives the
// number of objects. Never returns null: without memory the process ends.
void* display_bulk_allocate(int object_size, const char* type_name, int block_bytes, int* count);

// Logs and ends the process (exit status 1).
[[noreturn]] void display_out_of_memory(const char* what, long long bytes);
