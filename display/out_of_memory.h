// What the scrollback does when the system has no memory left.
#pragma once

// Logs and ends the process (exit status 1), as the block allocator does.
[[noreturn]] void display_out_of_memory(const char* what, long long bytes);
