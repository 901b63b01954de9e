#include "colour/CNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string toChars(double value, std::chars_format fmt, int precision, bool usePrecision)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[400];
    const auto res = usePrecision ? std::to_chars(buf, buf + sizeof buf, value, fmt, precision)
                                  : std::to_chars(buf, buf + sizeof buf, value, fmt);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

} // namespace

std::string formatFixed(double value, int decimals, size_t width)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 17)
        decimals = 17;
    std::string s = toChars(value, std::chars_format::fixed, decimals, true);
    // "-0.000" reads as a sign nobody asked for.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

std::string formatGeneral(double value, int precision)
{
    if (precision <= 0)
        return toChars(value, std::chars_format::general, 0, false);
    return toChars(value, std::chars_format::general, precision > 17 ? 17 : precision, true);
}

std::string formatInteger(long long value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

size_t parseDoublePrefix(std::string_view text, double& out)
{
    size_t skip = 0;
    if (!text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-')
        skip = 1;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    double v = 0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr == first)
        return 0;
    out = v;
    return static_cast<size_t>(res.ptr - text.data());
}

bool parseDouble(std::string_view text, double& out)
{
    text = trimmed(text);
    if (text.empty())
        return false;
    double v = 0;
    const size_t used = parseDoublePrefix(text, v);
    if (used == 0 || used != text.size())
        return false;
    out = v;
    return true;
}

bool parseInteger(std::string_view text, long long& out)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    long long v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return false;
    out = v;
    return true;
}
