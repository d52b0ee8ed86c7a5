// The character pairs of the traditional/simplified conversion, generated at build time from
// OpenCC's character tables (see cmake/chinese_tables.cmake). Each array holds pairs of code
// units: a character of the Basic Multilingual Plane, then its counterpart.
#pragma once

extern const char16_t kToTraditionalPairs[];
extern const int kToTraditionalPairCount;
extern const char16_t kToSimplifiedPairs[];
extern const int kToSimplifiedPairCount;
