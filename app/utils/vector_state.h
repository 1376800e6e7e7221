#pragma once

// Qt's vectorised fills (painting, and already parts of the application's start-up) can leave
// the upper halves of the AVX registers in use. Until they are cleared, plain SSE arithmetic,
// which is all the code built for the x86-64 baseline uses, runs several times slower on many
// x86 processors. Clearing them changes no value: code built without AVX never keeps anything
// in those halves. A no-op elsewhere.
namespace VectorState {

void clearUpperHalves();

} // namespace VectorState
