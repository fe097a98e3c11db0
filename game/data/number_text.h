#pragma once
// Strict readers for numbers in data files: unlike the engine's lenient conversions (which read
// "10abc" as 10 and "ten" as 0), a text that is not exactly the numbers asked for is refused, so
// that a typing error in a level or a trophy cannot pass as a value.
namespace KES {

// Exactly `count` whole numbers separated by blanks; false when any does not parse, one is missing
// or an extra one follows.
bool ParseExactInts(const char* text, int* out, int count);
// One whole number of 0 or more.
bool ParseExactUnsigned(const char* text, unsigned& out);
// Exactly `count` finite decimal numbers.
bool ParseExactFloats(const char* text, float* out, int count);

}  // namespace KES
