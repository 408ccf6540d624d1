#pragma once
// The points explanation card ("关于积分"): how points are earned and what they are spent on.
// Only the card's title and text for now; the points ranking's screens come with the profile
// pages. Main thread only.
#include <memory>

#include "base/PopView.h"

namespace kv {

class ScoreIntroPopView : public PopView {
 public:
  static constexpr const char kTitle[] = "关于积分";
  static constexpr const char kText[] =
      "积分可以用来创建话题、兑换水印。\n\n"
      "点赞 +1\n评论或回复 +2\n给图片贴态度标签 +2\n分享图片或话题 +2\n推荐好物 +2\n猜中好物 +3\n"
      "邀请微信好友 +10\n邀请到朋友圈 +30\n邀请到微博 +20";

  // The card, laid out; `show` puts it on the key window.
  ScoreIntroPopView();
  std::string className() const override { return "ScoreIntroPopView"; }
};

}  // namespace kv
