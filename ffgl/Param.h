// Parameter objects of the quickstart layer. A parameter holds its value in
// its own range; nothing is normalised or clamped.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

class Param {
public:
    virtual ~Param() = default;

    const std::string& GetName() const { return name_; }
    FFUInt32 GetType() const { return type_; }
    float GetValue() const { return value_; }
    virtual void SetValue(float value) { value_ = value; }

    // GLSL declaration of the uniform that carries this parameter.
    virtual std::string GetUniformDeclaration() const;

protected:
    Param(std::string name, FFUInt32 type, float value);

private:
    std::string name_;
    FFUInt32 type_;
    float value_;
};

class ParamRange : public Param {
public:
    static std::shared_ptr<ParamRange> Create(std::string name, float value, RangeStruct range);
    ParamRange(std::string name, float value, RangeStruct range);

    RangeStruct GetRange() const { return range_; }

private:
    RangeStruct range_;
};

class ParamOption : public Param {
public:
    struct Option {
        std::string name;
        float value;
    };

    // Option i gets the value i; a default index past the end becomes 0.
    static std::shared_ptr<ParamOption> Create(std::string name, const std::vector<std::string>& labels,
                                               FFUInt32 defaultIndex = 0);
    ParamOption(std::string name, std::vector<Option> options, FFUInt32 defaultIndex);

    // Keeps the value when its integer part is a valid index, 0 otherwise.
    void SetValue(float value) override;
    const std::vector<Option>& GetOptions() const { return options_; }

private:
    std::vector<Option> options_;
};

} // namespace ffglqs
