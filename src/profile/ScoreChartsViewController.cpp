#include "profile/ScoreChartsViewController.h"

namespace kv {

ScoreChartsViewController::ScoreChartsViewController() : PlaceholderViewController("积分榜", "积分榜正在建设中") {}

}  // namespace kv
