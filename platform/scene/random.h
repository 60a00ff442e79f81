#pragma once
// The one seeded random source. Integer ranges [a, b) exclude b; real ranges [a, b]
// include both ends.

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }

    // An integer in [a, b); a when the range is empty. A reversed range gives (b, a].
    int range(int a, int b) {
        if (a == b) return a;
        if (a < b) return a + static_cast<int>(next() % static_cast<std::uint32_t>(b - a));
        return b + 1 + static_cast<int>(next() % static_cast<std::uint32_t>(a - b));
    }
    // A real in [a, b], both ends included.
    float range(float a, float b) { return a + (b - a) * value(); }
    // A real in [0, 1], both ends included.
    float value() { return static_cast<float>(static_cast<double>(next()) / 4294967295.0); }

  private:
    std::uint32_t next() { return static_cast<std::uint32_t>(gen_()); }
    std::mt19937 gen_;
};

}  // namespace engine
