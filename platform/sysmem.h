// What the system says about its memory.
#pragma once

// Bytes of memory the program could still allocate (the system's available
// memory); -1 when the system does not tell.
long long sys_free_memory();
