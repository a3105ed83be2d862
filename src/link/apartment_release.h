// Releasing what belongs to an apartment from a thread of that apartment.
// A connection ended from another apartment than its own leaves its
// references here; the next thread of their apartment that enters the
// library releases them.
#pragma once

#include <memory>

#include "link/apartment.h"

namespace vardelon {

// Lets go of `held` now when the calling thread is in `home`, otherwise
// when a thread of `home` next calls releaseWaitingHere.
void releaseInApartment(std::shared_ptr<const void> held, const HomeApartment& home);

// Lets go of whatever waits for the calling thread's apartment; one atomic
// read when nothing waits.
void releaseWaitingHere();

}  // namespace vardelon
