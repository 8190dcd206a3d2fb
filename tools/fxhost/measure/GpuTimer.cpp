#include "tools/fxhost/measure/GpuTimer.h"

#include <utility>

namespace fx::fxhost {

GpuTimer GpuTimer::Create()
{
    GpuTimer timer;
    GLint bits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
    if (bits == 0)
        return timer;
    glGenQueries(2, timer.queries_);
    return timer;
}

GpuTimer::~GpuTimer() { Reset(); }

GpuTimer::GpuTimer(GpuTimer&& other) noexcept
{
    std::swap(queries_, other.queries_);
}

GpuTimer& GpuTimer::operator=(GpuTimer&& other) noexcept
{
    if (this != &other) {
        Reset();
        std::swap(queries_, other.queries_);
    }
    return *this;
}

void GpuTimer::Start() const
{
    if (Valid())
        glQueryCounter(queries_[0], GL_TIMESTAMP);
}

void GpuTimer::Stop() const
{
    if (Valid())
        glQueryCounter(queries_[1], GL_TIMESTAMP);
}

std::optional<double> GpuTimer::ElapsedMs() const
{
    if (!Valid())
        return std::nullopt;
    GLuint64 start = 0;
    GLuint64 stop = 0;
    glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &stop);
    return stop >= start ? static_cast<double>(stop - start) / 1e6 : 0.0;
}

void GpuTimer::Reset()
{
    if (Valid())
        glDeleteQueries(2, queries_);
    queries_[0] = queries_[1] = 0;
}

} // namespace fx::fxhost
