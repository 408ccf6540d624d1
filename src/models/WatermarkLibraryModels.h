#pragma once
// The watermark library's records: the answer of "watermark_list" and one pack.
#include "models/Model.h"

namespace kv {

struct WatermarkLibraryModel;

// The answer of "watermark_list": one page of packs and how many the user has bought.
struct WatermarkLibraryDataModel : ModelBase<WatermarkLibraryDataModel> {
  ModelList<WatermarkLibraryModel> data;
  std::int64_t count = 0;

  static const ModelClass& classInfo();
};

// One pack of templates. Its id and price arrive as numbers, are kept as their decimal text and
// go back to JSON as integers.
struct WatermarkLibraryModel : ModelBase<WatermarkLibraryModel> {
  Text objectId;  // "id"; also the name of the pack's folder once installed
  Text icon;
  bool buy = false;
  Text author;
  Text price;
  Text title;  // also the name of the pack's category in the template store
  Text create_time;
  Text desc;
  std::vector<std::string> pics;  // preview photo URLs
  Text download;                  // URL of the pack's zip archive

  static const ModelClass& classInfo();
};

}  // namespace kv
