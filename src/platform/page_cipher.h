// The page encryption of keyed databases, done with less work per page than the engine's own
// crypto layer does, in exactly the same format.
//
// The engine's layer builds a new cipher and a new MAC, looking both up by name, for every
// page it reads or writes, and derives the key from the passphrase afresh (tens of thousands
// of hash rounds) every time a file is opened. This one keeps one keyed cipher and the MAC's
// keyed hash states per thread, and remembers a derived key for the passphrase and salt it was
// derived from, so a second handle on the same file opens at once. The algorithms, their
// parameters and thus every byte written or read are unchanged.
#pragma once

// Installs the faster layer for every keyed handle opened from now on. Idempotent and thread
// safe; returns false (and leaves the engine's layer in place) when the engine's build does
// not look as expected.
bool usePageCipher();
// Whether it was installed.
bool pageCipherInUse();
