#pragma once
#include <concepts>
#include <cstddef>
#include <span>
#include <vector>

// What the matching needs of a matrix of frame distances: one row per original frame,
// one column per mimic frame. A lazily computed matrix fits as well as the dense one.
template <class M>
concept FrameDistances = requires(const M& m, std::size_t i, std::size_t j) {
    { m.rows() } -> std::convertible_to<std::size_t>;
    { m.cols() } -> std::convertible_to<std::size_t>;
    { m(i, j) } -> std::convertible_to<double>;
};

// Dense distances, row-major in one allocation. Large (two 10 s sounds at the finest
// accuracy give about 95 MB), so it is moved, never copied.
class DistanceMatrix {
  public:
    DistanceMatrix() = default;
    DistanceMatrix(std::size_t rows, std::size_t cols)
        : rows_(rows), cols_(cols), values_(rows * cols, 0.0) {}
    DistanceMatrix(const DistanceMatrix&) = delete;
    DistanceMatrix& operator=(const DistanceMatrix&) = delete;
    DistanceMatrix(DistanceMatrix&&) noexcept = default;
    DistanceMatrix& operator=(DistanceMatrix&&) noexcept = default;

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    double operator()(std::size_t i, std::size_t j) const { return values_[i * cols_ + j]; }
    double& operator()(std::size_t i, std::size_t j) { return values_[i * cols_ + j]; }

    std::span<const double> row(std::size_t i) const { return {values_.data() + i * cols_, cols_}; }
    std::span<double> row(std::size_t i) { return {values_.data() + i * cols_, cols_}; }

  private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<double> values_;
};

static_assert(FrameDistances<DistanceMatrix>);
