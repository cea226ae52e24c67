// The Boost.Math error policy of the special functions: no exceptions and
// no errno; the callers check the arguments themselves and report through
// their status words.
#pragma once

#include <boost/math/policies/policy.hpp>

namespace KORU::QOR
{

using MathPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

} // namespace KORU::QOR
