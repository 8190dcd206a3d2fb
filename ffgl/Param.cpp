/*
 * Implements parameters that carry a name, a host type code and a float, and can write their own
 * GLSL uniform line. Range parameters add limits they only report, while option parameters check
 * each new value against their list and fall back to 0.
 */
#include "ffgl/Param.h"

#include <cmath>

namespace ffglqs {

Param::Param(std::string name, FFUInt32 type, float value)
    : name_(std::move(name))
    , type_(type)
    , value_(value)
{
}

std::string Param::GetUniformDeclaration() const
{
    return "uniform float " + name_ + ";\n";
}

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, RangeStruct range)
{
    return std::make_shared<ParamRange>(std::move(name), value, range);
}

ParamRange::ParamRange(std::string name, float value, RangeStruct range)
    : Param(std::move(name), FF_TYPE_STANDARD, value)
    , range_(range)
{
}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, const std::vector<std::string>& labels,
                                                 FFUInt32 defaultIndex)
{
    std::vector<Option> options;
    options.reserve(labels.size());
    // Labels "A", "B", "C" get the values 0, 1 and 2, so an option's value is also its index.
    for (size_t i = 0; i < labels.size(); ++i)
        options.push_back(Option{ labels[i], static_cast<float>(i) });
    return std::make_shared<ParamOption>(std::move(name), std::move(options), defaultIndex);
}

// The base is initialised before options_, so options.size() is read before the vector is moved
// from.
ParamOption::ParamOption(std::string name, std::vector<Option> options, FFUInt32 defaultIndex)
    : Param(std::move(name), FF_TYPE_OPTION, defaultIndex < options.size() ? static_cast<float>(defaultIndex) : 0.0f)
    , options_(std::move(options))
{
}

void ParamOption::SetValue(float value)
{
    // Compared as a double so NaN and huge values never reach an integer cast.
    const double index = std::trunc(static_cast<double>(value));
    // With three options 2.9 truncates to 2 and is stored as 2.9, while 3.0 fails the bound and
    // stores 0.
    const bool valid = std::isfinite(index) && index >= 0.0 && index < static_cast<double>(options_.size());
    Param::SetValue(valid ? value : 0.0f);
}

} // namespace ffglqs
