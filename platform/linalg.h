/*
 * Vector is specialised for 2, 3 and 4 components with named fields. The generic operators reach
 * the fields only through operator[], looping over N. Matrix holds N rows of N floats. Its
 * products treat points as column vectors, so in a * b the transform b applies first. The builders
 * below put translation in the last column, for homogeneous points whose last component is 1.
 */
#pragma once

// Small float vectors and square matrices. Matrices are stored row by row
// (element [row][column]); points are column vectors, so a transform applies
// as `m * v`, and `v * m` is the row-vector product. Every upload to OpenGL
// asks for transposition.

#include <array>
#include <cmath>
#include <cstddef>

namespace platform {

template <class T, size_t N>
struct Vector;

template <class T>
struct Vector<T, 2> {
    T x{}, y{};
    // There is no range check: any index other than 0 gives y. In the larger forms, an index past
    // the last named one gives the last component.
    constexpr T& operator[](size_t i) { return i == 0 ? x : y; }
    constexpr const T& operator[](size_t i) const { return i == 0 ? x : y; }
};

template <class T>
struct Vector<T, 3> {
    T x{}, y{}, z{};
    constexpr T& operator[](size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr const T& operator[](size_t i) const { return i == 0 ? x : i == 1 ? y : z; }
};

template <class T>
struct Vector<T, 4> {
    T x{}, y{}, z{}, w{};
    constexpr T& operator[](size_t i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const T& operator[](size_t i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

template <class T, size_t N>
constexpr bool operator==(const Vector<T, N>& a, const Vector<T, N>& b) {
    for (size_t i = 0; i < N; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

template <class T, size_t N>
constexpr Vector<T, N> operator+(Vector<T, N> a, const Vector<T, N>& b) {
    for (size_t i = 0; i < N; ++i)
        a[i] += b[i];
    return a;
}

template <class T, size_t N>
constexpr Vector<T, N> operator-(Vector<T, N> a, const Vector<T, N>& b) {
    for (size_t i = 0; i < N; ++i)
        a[i] -= b[i];
    return a;
}

template <class T, size_t N>
constexpr Vector<T, N> operator-(Vector<T, N> a) {
    for (size_t i = 0; i < N; ++i)
        a[i] = -a[i];
    return a;
}

template <class T, size_t N>
constexpr Vector<T, N> operator*(Vector<T, N> a, T s) {
    for (size_t i = 0; i < N; ++i)
        a[i] *= s;
    return a;
}

template <class T, size_t N>
constexpr Vector<T, N> operator*(T s, Vector<T, N> a) {
    return a * s;
}

template <class T, size_t N>
constexpr Vector<T, N> operator/(Vector<T, N> a, T s) {
    for (size_t i = 0; i < N; ++i)
        a[i] /= s;
    return a;
}

template <class T, size_t N>
constexpr Vector<T, N>& operator+=(Vector<T, N>& a, const Vector<T, N>& b) { return a = a + b; }
template <class T, size_t N>
constexpr Vector<T, N>& operator-=(Vector<T, N>& a, const Vector<T, N>& b) { return a = a - b; }
template <class T, size_t N>
constexpr Vector<T, N>& operator*=(Vector<T, N>& a, T s) { return a = a * s; }

template <class T, size_t N>
constexpr T dot(const Vector<T, N>& a, const Vector<T, N>& b) {
    T sum{};
    for (size_t i = 0; i < N; ++i)
        sum += a[i] * b[i];
    return sum;
}

template <class T, size_t N>
T lengthSquared(const Vector<T, N>& a) { return dot(a, a); }

template <class T, size_t N>
auto length(const Vector<T, N>& a) { return std::sqrt(dot(a, a)); }

// The zero vector stays zero rather than becoming NaN.
template <class T, size_t N>
Vector<T, N> normalized(const Vector<T, N>& a) {
    auto l = length(a);
    // For integer vectors the division truncates, so vec2i {3, 4} becomes {0, 0}.
    return l == 0 ? a : a / static_cast<T>(l);
}

template <size_t N>
struct Matrix {
    // Value-initialised to all zeros. Element [r][c] is row r, column c.
    std::array<std::array<float, N>, N> rows{};

    constexpr std::array<float, N>& operator[](size_t row) { return rows[row]; }
    constexpr const std::array<float, N>& operator[](size_t row) const { return rows[row]; }
    const float* data() const { return rows[0].data(); }

    static constexpr Matrix identity() {
        Matrix m;
        for (size_t i = 0; i < N; ++i)
            m[i][i] = 1;
        return m;
    }

    // A single NaN or infinite element makes this false.
    bool allFinite() const {
        for (const auto& row : rows)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    }

    // Compares element by element, so a NaN element makes two matrices unequal.
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

template <size_t N>
constexpr Matrix<N> operator*(const Matrix<N>& a, const Matrix<N>& b) {
    Matrix<N> m;
    for (size_t r = 0; r < N; ++r)
        for (size_t c = 0; c < N; ++c) {
            float sum = 0;
            for (size_t k = 0; k < N; ++k)
                sum += a[r][k] * b[k][c];
            m[r][c] = sum;
        }
    return m;
}

// Matrix times column vector.
template <size_t N>
constexpr Vector<float, N> operator*(const Matrix<N>& m, const Vector<float, N>& v) {
    Vector<float, N> out;
    for (size_t r = 0; r < N; ++r) {
        float sum = 0;
        for (size_t k = 0; k < N; ++k)
            sum += m[r][k] * v[k];
        out[r] = sum;
    }
    return out;
}

// Row vector times matrix.
template <size_t N>
constexpr Vector<float, N> operator*(const Vector<float, N>& v, const Matrix<N>& m) {
    Vector<float, N> out;
    for (size_t c = 0; c < N; ++c) {
        float sum = 0;
        for (size_t k = 0; k < N; ++k)
            sum += v[k] * m[k][c];
        out[c] = sum;
    }
    return out;
}

using vec2 = Vector<float, 2>;
using vec3 = Vector<float, 3>;
using vec4 = Vector<float, 4>;
using vec2i = Vector<int, 2>;
using mat2 = Matrix<2>;
using mat3 = Matrix<3>;
using mat4 = Matrix<4>;

// OpenGL's orthographic projection.
constexpr mat4 orthographic(float left, float right, float bottom, float top, float near, float far) {
    mat4 m;
    // Maps left to -1 and right to 1. With left 0 and right 800, x = 800 gives 2/800 * 800 -
    // 800/800 = 1.
    m[0] = {2 / (right - left), 0, 0, -(right + left) / (right - left)};
    m[1] = {0, 2 / (top - bottom), 0, -(top + bottom) / (top - bottom)};
    // Depth counts along -z: z = -near maps to -1 and z = -far to 1.
    m[2] = {0, 0, -2 / (far - near), -(far + near) / (far - near)};
    m[3] = {0, 0, 0, 1};
    return m;
}

constexpr mat4 translation(float x, float y, float z) {
    mat4 m = mat4::identity();
    // Last column, so the offset is scaled by the point's w. Directions with w = 0 are not moved.
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
    return m;
}

constexpr mat4 scaling(float x, float y, float z) {
    mat4 m = mat4::identity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

inline mat4 rotationZ(float angle) {
    // Positive angles turn counterclockwise: (1, 0) goes to (c, s), so an angle of pi/2 sends x
    // onto y.
    float c = std::cos(angle), s = std::sin(angle);
    mat4 m = mat4::identity();
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
    return m;
}

// The 2D forms: translation, scaling and rotation in the plane as mat3.
constexpr mat3 translation2d(float x, float y) {
    mat3 m = mat3::identity();
    // Acts on homogeneous plane points (x, y, 1), with the offset in the last column.
    m[0][2] = x;
    m[1][2] = y;
    return m;
}

constexpr mat3 scaling2d(float x, float y) {
    mat3 m = mat3::identity();
    m[0][0] = x;
    m[1][1] = y;
    return m;
}

inline mat3 rotation2d(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mat3 m = mat3::identity();
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
    return m;
}

inline mat2 rotation(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    // Turns plain 2D vectors with no homogeneous component, in the same direction as rotationZ.
    mat2 m;
    m[0] = {c, -s};
    m[1] = {s, c};
    return m;
}

} // namespace platform
