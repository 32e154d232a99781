#include "commandhost.h"

#include <QCoroTimer>

#include <chrono>

namespace q3l {

QCoro::Task<> pauseMs(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace q3l
