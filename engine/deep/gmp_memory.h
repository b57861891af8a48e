#ifndef VEXMIRA_ENGINE_DEEP_GMP_MEMORY_H
#define VEXMIRA_ENGINE_DEEP_GMP_MEMORY_H

namespace vexmira {

// Makes GMP and MPFR throw std::bad_alloc when memory runs out, instead of
// printing their own message and aborting: the program can then report it,
// remove its temporary file and end with its own status. What the failed
// call had allocated is not freed; a program should end after it.
void ThrowOnGmpAllocationFailure();

}  // namespace vexmira

#endif
