// The body physics of one field texel evaluated on the CPU, written from its
// definition (optical flow over a 5 x 5 window, trust, neighbour spread,
// persistence, spring), reading the three inputs as the GL samples them.
#pragma once

#include "tests/passes/PassTestKit.h"
#include "tests/passes/Reference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx::test::ref {

// Bilinear sample with clamp-to-edge, uv in 0 .. 1 over the image.
inline Rgba Sample(const FloatImage& image, double u, double v)
{
    // Texel centres sit at half steps, hence the 0.5: in an image 4 wide, u = 0.375 gives fx =
    // 1.0, which is texel 1 unblended.
    const double fx = u * image.Width() - 0.5;
    const double fy = v * image.Height() - 0.5;
    // floor, not a plain cast, keeps the fractions in 0 .. 1 left of the first centre: u = 0 gives
    // fx = -0.5, x0 = -1 and tx = 0.5, and Clamped turns both neighbours into the edge texel.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0;
    const double ty = fy - y0;
    Rgba out{};
    for (std::size_t c = 0; c < 4; ++c) {
        const double bottom = image.Clamped(x0, y0)[c] * (1 - tx) + image.Clamped(x0 + 1, y0)[c] * tx;
        const double top = image.Clamped(x0, y0 + 1)[c] * (1 - tx) + image.Clamped(x0 + 1, y0 + 1)[c] * tx;
        out[c] = static_cast<float>(bottom * (1 - ty) + top * ty);
    }
    return out;
}

struct PhysicsOut {
    Rgba velocityTarget; // stage 0: spring velocity, soft mask, luma
    Rgba physicsField;   // stage 1: body velocity, displacement
};

// Divides by dt, so dt must not be zero. With warm false both velocities and the displacement come
// out as zero, while mask and luma still pass through.
inline PhysicsOut PhysicsAt(const FloatImage& field, const FloatImage& physics, const FloatImage& velocity, int x,
    int y, double dt, double inertia, bool warm)
{
    const double ex = 1.0 / field.Width(), ey = 1.0 / field.Height();
    const double u = (x + 0.5) * ex, v = (y + 0.5) * ey;
    const auto now = [&](double a, double b) {
        const Rgba f = Sample(field, a, b);
        return 0.75 * f[1] + 0.25 * f[3];
    };
    // Channels 2 and 3 are where velocityTarget stores F[1] and F[3] below, so both lambdas weigh
    // the same two quantities, one frame apart.
    const auto before = [&](double a, double b) {
        const Rgba p = Sample(velocity, a, b);
        return 0.75 * p[2] + 0.25 * p[3];
    };

    double sxx = 0, sxy = 0, syy = 0, sxt = 0, syt = 0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            // Window samples lie 1.5 texels apart, so the window reaches 3 texels each way. The
            // weight falls from 1 at the centre to exp(-2), about 0.135, at the corners.
            const double qx = u + i * ex * 1.5, qy = v + j * ey * 1.5;
            const double gx = (now(qx + ex, qy) - now(qx - ex, qy)) / (2 * ex);
            const double gy = (now(qx, qy + ey) - now(qx, qy - ey)) / (2 * ey);
            const double t = (now(qx, qy) - before(qx, qy)) / dt;
            const double w = std::exp(-(i * i + j * j) * 0.25);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * t * w;
            syt += gy * t * w;
        }
    const double tr = sxx + syy;
    // Keeps the system solvable where the picture is flat: with tr = 0, lambda is 0.001 and det is
    // 1e-6, just the floor used in the division.
    const double lambda = 0.02 * tr + 0.001;
    const double det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    // Cramer's rule for the 2 x 2 least-squares system; the minus comes from gx * vx + gy * vy + t
    // = 0. Gradients are per unit of uv, so the result is in uv per second.
    double vn[2] = { -((syy + lambda) * sxt - sxy * syt) / std::max(det, 1e-6),
        -((sxx + lambda) * syt - sxy * sxt) / std::max(det, 1e-6) };
    for (double& c : vn)
        c = std::clamp(c, -4.0, 4.0);
    // Speeds under 0.03 count as noise and give 0, those over 0.09 pass whole, and 0.06 gives 0.5.
    const double noiseGate = Smoothstep(0.03f, 0.09f, static_cast<float>(std::hypot(vn[0], vn[1])));
    const double trust = Smoothstep(20.0f, 200.0f, static_cast<float>(tr)) * (warm ? 1.0 : 0.0);

    double nbr[2] = { 0, 0 }, total = 0;
    for (int k = 0; k < 8; ++k) {
        const double a = 6.2831853 * k / 8.0;
        const double qx = u + std::cos(a) * ex * 2.5, qy = v + std::sin(a) * ey * 2.5;
        // The 0.3 lets neighbours outside the mask count a little and keeps total above zero when
        // the mask is empty.
        const double m = 0.3 + Sample(field, qx, qy)[1];
        const Rgba p = Sample(physics, qx, qy);
        nbr[0] += m * p[0];
        nbr[1] += m * p[1];
        total += m;
    }

    const Rgba F = field.At(x, y), P = physics.At(x, y), V = velocity.At(x, y);
    const double inside = Smoothstep(0.3f, 0.7f, F[1]);
    // The decay rate is 4 per second outside the mask and 1.5 inside: at dt = 1/60 about 0.936 or
    // 0.975 of the velocity is kept.
    const double keep = std::exp(-dt * (4.0 + (1.5 - 4.0) * inside));
    const double k = 101.0, c = 2.0 * 0.35 * std::sqrt(k);
    PhysicsOut out{};
    for (std::size_t axis = 0; axis < 2; ++axis) {
        const double kept = (nbr[axis] / total * 0.65 + P[axis] * 0.35) * keep;
        // At full trust the result is 0.4 of the kept velocity and 0.6 of the measured one; at
        // zero trust only the kept part remains.
        const double vel = (kept + (vn[axis] * noiseGate - kept) * 0.6 * trust) * (warm ? 1.0 : 0.0);
        const double acc = std::clamp((vel - P[axis]) / dt, -6.0, 6.0);
        const double sv = V[axis] + (-k * P[2 + axis] - c * V[axis] - 3.0 * acc * inertia) * dt;
        // Uses the spring velocity just updated, not V, so the order of these two steps affects
        // the result. The clamp limits the displacement only; sv keeps its value.
        const double d = std::clamp(P[2 + axis] + sv * dt, -0.08, 0.08);
        out.velocityTarget[axis] = static_cast<float>(warm ? sv : 0.0);
        out.physicsField[axis] = static_cast<float>(vel);
        out.physicsField[2 + axis] = static_cast<float>(warm ? d : 0.0);
    }
    // Written even when warm is false, so that a following frame has a picture to difference
    // against.
    out.velocityTarget[2] = F[1];
    out.velocityTarget[3] = F[3];
    return out;
}

} // namespace fx::test::ref
