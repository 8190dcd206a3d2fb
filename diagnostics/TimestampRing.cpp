#include "diagnostics/TimestampRing.h"

#include <algorithm>

namespace fx::diag {

void TimestampRing::BeginFrame(Arrivals& arrivals)
{
    started_ = false;
    if (!made_) {
        glGenQueries(kEntries, start_.data());
        glGenQueries(kEntries, end_.data());
        pending_.fill(false);
        index_ = 0;
        made_ = true;
    }
    for (int i = 0; i < kEntries; ++i) {
        if (!pending_[i])
            continue;
        GLint available = 0;
        glGetQueryObjectiv(end_[i], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            continue;
        GLuint64 start = 0, end = 0;
        glGetQueryObjectui64v(start_[i], GL_QUERY_RESULT, &start);
        glGetQueryObjectui64v(end_[i], GL_QUERY_RESULT, &end);
        pending_[i] = false;
        if (start < end) {
            const double ms = static_cast<double>(end - start) / 1e6;
            arrivals.sumMs += ms;
            arrivals.maxMs = std::max(arrivals.maxMs, ms);
            ++arrivals.count;
        }
    }
    if (pending_[index_])
        return;
    glQueryCounter(start_[index_], GL_TIMESTAMP);
    started_ = true;
}

void TimestampRing::EndFrame()
{
    if (!made_ || !started_ || pending_[index_])
        return;
    glQueryCounter(end_[index_], GL_TIMESTAMP);
    pending_[index_] = true;
    index_ = (index_ + 1) % kEntries;
    started_ = false;
}

void TimestampRing::Release()
{
    if (made_) {
        glDeleteQueries(kEntries, start_.data());
        glDeleteQueries(kEntries, end_.data());
    }
    start_.fill(0);
    end_.fill(0);
    pending_.fill(false);
    index_ = 0;
    made_ = false;
    started_ = false;
}

} // namespace fx::diag
