/*
 * Shares one set of parameters among the effects of a host: the first exchange captures them,
 * later ones overwrite the caller's vector.
 */
#include "gameobject/ParameterBlock.h"

#include <algorithm>

namespace {

size_t firstValues(size_t n)
{
    return std::min(n, size_t(ParameterBlock::kValues));
}
bool inRange(int index)
{
    return index >= 0 && index < ParameterBlock::kValues;
}

} // namespace

void ParameterBlock::getCellIds(std::vector<u16>&) const {}

void ParameterBlock::exchangeParameters(std::vector<f32>* values)
{
    if (!values)
        return;
    const size_t n = firstValues(values->size());
    // A value set by setParam before this point is overwritten wherever the first vector reaches.
    if (!paramsCaptured) {
        std::copy_n(values->begin(), n, params);
        paramsCaptured = 1;
    }
    // A vector of four values receives only params 0 to 3, and its size never changes.
    std::copy_n(params, n, values->begin());
}

void ParameterBlock::storeInputs(const std::vector<f32>& values)
{
    std::copy_n(values.begin(), firstValues(values.size()), inputs);
}

f32 ParameterBlock::getParam(int index) const
{
    return inRange(index) ? params[index] : 0.0f;
}
f32 ParameterBlock::getInput(int index) const
{
    return inRange(index) ? inputs[index] : 0.0f;
}

void ParameterBlock::setParam(int index, f32 value)
{
    if (inRange(index))
        params[index] = value;
}
