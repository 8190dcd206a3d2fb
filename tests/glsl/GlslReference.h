// Independent C++ evaluations of the shader library's arithmetic helpers,
// written from their formulas, for comparison with what the GPU computes.
// Templated on the number type: float follows the GPU's single precision
// step by step; double shows what the formula gives without rounding, so
// the two together tell where a point is well-conditioned (the hashes
// amplify the rounding of their inputs by a factor of about a thousand).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace fx::test::ref {

template <typename T> using V2 = std::array<T, 2>;
template <typename T> using V3 = std::array<T, 3>;

// Constants are the single-precision literals the GLSL text holds.
template <typename T> T K(float literal) { return static_cast<T>(literal); }

template <typename T> T Fract(T x) { return x - std::floor(x); }
template <typename T> T Mix(T a, T b, T t) { return a * (T(1) - t) + b * t; }
template <typename T> T Step(T edge, T x) { return x < edge ? T(0) : T(1); }
template <typename T> T Clamp(T x, T lo, T hi) { return std::min(std::max(x, lo), hi); }

template <typename T> T Smoothstep(T a, T b, T x)
{
    const T t = Clamp((x - a) / (b - a), T(0), T(1));
    return t * t * (T(3) - T(2) * t);
}

// Distance between two values of a fract(): 0.999 and 0.001 are close.
inline double WrappedDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

// ---- hashes ----

template <typename T> T Hash11(T p)
{
    p = Fract(p * K<T>(0.1031f));
    p = p * (p + K<T>(33.33f));
    p = p * (p + p);
    return Fract(p);
}

template <typename T> T Hash21(V2<T> p)
{
    V3<T> q = { Fract(p[0] * K<T>(0.1031f)), Fract(p[1] * K<T>(0.1031f)), Fract(p[0] * K<T>(0.1031f)) };
    const T c = K<T>(33.33f);
    const T d = q[0] * (q[1] + c) + q[1] * (q[2] + c) + q[2] * (q[0] + c); // dot( q, q.yzx + 33.33 )
    for (T& v : q)
        v += d;
    return Fract((q[0] + q[1]) * q[2]);
}

template <typename T> V3<T> HashInput3(V2<T> p)
{
    return { Fract(p[0] * K<T>(0.1031f)), Fract(p[1] * K<T>(0.1030f)), Fract(p[0] * K<T>(0.0973f)) };
}

template <typename T> V2<T> Hash22(V2<T> p)
{
    V3<T> q = HashInput3(p);
    const T c = K<T>(33.33f);
    const T d = q[0] * (q[1] + c) + q[1] * (q[2] + c) + q[2] * (q[0] + c); // q.yzx
    for (T& v : q)
        v += d;
    return { Fract((q[0] + q[1]) * q[2]), Fract((q[0] + q[2]) * q[1]) };
}

template <typename T> V3<T> Hash32(V2<T> p)
{
    V3<T> q = HashInput3(p);
    const T c = K<T>(33.33f);
    const T d = q[0] * (q[1] + c) + q[1] * (q[0] + c) + q[2] * (q[2] + c); // q.yxz
    for (T& v : q)
        v += d;
    return { Fract((q[0] + q[1]) * q[2]), Fract((q[0] + q[2]) * q[1]), Fract((q[1] + q[2]) * q[0]) };
}

// ---- noise ----

template <typename T> T VNoise(V2<T> p)
{
    const V2<T> i = { std::floor(p[0]), std::floor(p[1]) };
    const V2<T> f = { p[0] - i[0], p[1] - i[1] };
    const V2<T> u = { f[0] * f[0] * (T(3) - T(2) * f[0]), f[1] * f[1] * (T(3) - T(2) * f[1]) };
    const T c00 = Hash21<T>({ i[0], i[1] });
    const T c10 = Hash21<T>({ i[0] + T(1), i[1] });
    const T c01 = Hash21<T>({ i[0], i[1] + T(1) });
    const T c11 = Hash21<T>({ i[0] + T(1), i[1] + T(1) });
    return Mix(Mix(c00, c10, u[0]), Mix(c01, c11, u[0]), u[1]);
}

template <typename T> T Fbm2(V2<T> p)
{
    const T c = std::cos(T(0.5));
    const T s = std::sin(T(0.5));
    T sum = 0;
    T a = T(0.5);
    for (int k = 0; k < 5; ++k) {
        sum += a * VNoise(p);
        // Columns (c, s) and (-s, c): counter-clockwise by 0.5 rad.
        const V2<T> r = { c * p[0] - s * p[1], s * p[0] + c * p[1] };
        p = { r[0] * K<T>(2.03f) + K<T>(11.7f), r[1] * K<T>(2.03f) + K<T>(11.7f) };
        a *= T(0.5);
    }
    return sum / K<T>(0.96875f);
}

template <typename T> T Mod289(T x)
{
    return x - std::floor(x * (T(1) / T(289))) * T(289);
}

template <typename T> T Permute(T x)
{
    return Mod289((x * T(34) + T(1)) * x);
}

template <typename T> T Dot3(const V3<T>& a, const V3<T>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// 3D simplex noise, step by step as the permutation-polynomial formulation
// describes it.
template <typename T> T SNoise(V3<T> v)
{
    const T sixth = T(1) / T(6);
    const T third = T(1) / T(3);
    const T skew = (v[0] + v[1] + v[2]) * third;
    V3<T> i = { std::floor(v[0] + skew), std::floor(v[1] + skew), std::floor(v[2] + skew) };
    const T unskew = (i[0] + i[1] + i[2]) * sixth;
    const V3<T> x0 = { v[0] - i[0] + unskew, v[1] - i[1] + unskew, v[2] - i[2] + unskew };

    // g = step( x0.yzx, x0.xyz ), l = 1 - g, i1 = min( g, l.zxy ), i2 = max( g, l.zxy )
    const V3<T> g = { Step(x0[1], x0[0]), Step(x0[2], x0[1]), Step(x0[0], x0[2]) };
    const V3<T> lzxy = { T(1) - g[2], T(1) - g[0], T(1) - g[1] };
    V3<T> i1, i2, x1, x2, x3;
    for (int k = 0; k < 3; ++k) {
        i1[k] = std::min(g[k], lzxy[k]);
        i2[k] = std::max(g[k], lzxy[k]);
        x1[k] = x0[k] - i1[k] + sixth;
        x2[k] = x0[k] - i2[k] + third;
        x3[k] = x0[k] - T(0.5);
    }

    for (T& c : i)
        c = Mod289(c);
    std::array<T, 4> p;
    const std::array<T, 4> oz = { 0, i1[2], i2[2], 1 }, oy = { 0, i1[1], i2[1], 1 }, ox = { 0, i1[0], i2[0], 1 };
    for (int k = 0; k < 4; ++k)
        p[k] = Permute(Permute(Permute(i[2] + oz[k]) + i[1] + oy[k]) + i[0] + ox[k]);

    const T n = K<T>(0.142857142857f);
    const V3<T> ns = { n * T(2), n * T(0.5) - T(1), n };
    std::array<T, 4> x, y, h, sh;
    for (int k = 0; k < 4; ++k) {
        const T j = p[k] - T(49) * std::floor(p[k] * ns[2] * ns[2]);
        const T gx = std::floor(j * ns[2]);
        const T gy = std::floor(j - T(7) * gx);
        x[k] = gx * ns[0] + ns[1];
        y[k] = gy * ns[0] + ns[1];
        h[k] = T(1) - std::fabs(x[k]) - std::fabs(y[k]);
        sh[k] = -Step(h[k], T(0));
    }
    // b0 = ( x.xy, y.xy ), b1 = ( x.zw, y.zw ); corner k takes its x, y and
    // folds them by floor( b ) * 2 + 1 where h <= 0.
    std::array<V3<T>, 4> grad;
    for (int k = 0; k < 4; ++k) {
        const T sx = std::floor(x[k]) * T(2) + T(1);
        const T sy = std::floor(y[k]) * T(2) + T(1);
        grad[k] = { x[k] + sx * sh[k], y[k] + sy * sh[k], h[k] };
        const T norm = K<T>(1.79284291400159f) - K<T>(0.85373472095314f) * Dot3(grad[k], grad[k]);
        for (T& c : grad[k])
            c *= norm;
    }

    const std::array<V3<T>, 4> corners = { x0, x1, x2, x3 };
    T sum = 0;
    for (int k = 0; k < 4; ++k) {
        T m = std::max(K<T>(0.6f) - Dot3(corners[k], corners[k]), T(0));
        m = m * m;
        sum += m * m * Dot3(grad[k], corners[k]);
    }
    return T(42) * sum;
}

template <typename T> T Fbm3(V3<T> p)
{
    T sum = 0;
    T a = T(0.5);
    for (int k = 0; k < 4; ++k) {
        sum += a * SNoise(p);
        p = { p[0] * K<T>(2.02f) + K<T>(5.1f), p[1] * K<T>(2.02f) + K<T>(1.7f), p[2] * K<T>(2.02f) + K<T>(9.3f) };
        a *= T(0.5);
    }
    return T(0.5) + T(0.5) * sum / K<T>(0.9375f);
}

// ---- colour ----

inline V3<float> Grad4(float t, V3<float> a, V3<float> b, V3<float> c, V3<float> d)
{
    t = Clamp(t, 0.0f, 1.0f) * 3.0f;
    const V3<float>& from = t < 1.0f ? a : t < 2.0f ? b : c;
    const V3<float>& to = t < 1.0f ? b : t < 2.0f ? c : d;
    const float local = t < 1.0f ? t : t < 2.0f ? t - 1.0f : t - 2.0f;
    return { Mix(from[0], to[0], local), Mix(from[1], to[1], local), Mix(from[2], to[2], local) };
}

inline V3<float> Hex(int rgb)
{
    return { ((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f };
}

inline float Luma(float r, float g, float b)
{
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

} // namespace fx::test::ref
