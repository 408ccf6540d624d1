# The app bundle, assembled in the build tree at ${KV_BUNDLE_DIR}: a copy of resources/ plus the
# generated part (the named icons drawn by kavelin-bundle-tool, the font pack zipped from a
# Debian font). Built fresh beside the old one and swapped in, so a failed step leaves no
# half-made bundle. Targets that read the bundle depend on kv_bundle.

# AR PL SungtiL GB (fonts-arphic-gbsn00lp): a Song-style (book) face covering simplified Chinese
# in about 5 MB, under 2 MB zipped.
find_file(KV_FONTPACK_FONT gbsn00lp.ttf PATHS /usr/share/fonts/truetype/arphic-gbsn00lp NO_DEFAULT_PATH)
if(NOT KV_FONTPACK_FONT)
  message(FATAL_ERROR "The font pack needs fonts-arphic-gbsn00lp: run scripts/install-deps")
endif()

file(GLOB_RECURSE kv_resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
# The watermark templates we write, which the tool turns into template folders and sample packs.
set(kv_watermark_sources ${CMAKE_SOURCE_DIR}/tools/icons/watermarks)
file(GLOB_RECURSE kv_watermark_files CONFIGURE_DEPENDS ${kv_watermark_sources}/*)
# The camera filters' looks: kavelin-looks-tool turns them into programs, lookup images and
# thumbnails in ${KV_LOOKS_DIR} (copied into the bundle; made again only when a look or the tool
# changes) and draws a contact sheet of them beside it, for judging them.
set(kv_looks_sources ${CMAKE_SOURCE_DIR}/tools/looks/looks)
file(GLOB kv_looks_files CONFIGURE_DEPENDS ${kv_looks_sources}/*.json)
set(KV_LOOKS_DIR ${CMAKE_BINARY_DIR}/looks)
set(KV_LOOKS_SHEET ${CMAKE_BINARY_DIR}/looks-contact-sheet.png)
string(SHA1 kv_looks_list_hash "${kv_looks_files}")
set(kv_looks_stamp ${CMAKE_BINARY_DIR}/looks.stamp)
add_custom_command(OUTPUT ${kv_looks_stamp}
  COMMAND ${CMAKE_COMMAND} -E echo "looks ${kv_looks_list_hash}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KV_LOOKS_DIR}.partial
  COMMAND kavelin-looks-tool bundle ${KV_LOOKS_DIR}.partial ${kv_looks_sources}
  COMMAND kavelin-looks-tool sheet ${KV_LOOKS_SHEET} ${kv_looks_sources}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KV_LOOKS_DIR}
  COMMAND ${CMAKE_COMMAND} -E rename ${KV_LOOKS_DIR}.partial ${KV_LOOKS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${kv_looks_stamp}
  DEPENDS ${kv_looks_files} kavelin-looks-tool
  COMMENT "Making the camera filters' looks in ${KV_LOOKS_DIR}"
  VERBATIM)
# The command line carries a digest of the list of resources, so adding or removing a file
# (which changes no file the command depends on) also re-assembles.
string(SHA1 kv_resource_list_hash "${kv_resource_files};${kv_watermark_files}")
set(kv_bundle_stamp ${CMAKE_BINARY_DIR}/bundle.stamp)
set(kv_bundle_partial ${KV_BUNDLE_DIR}.partial)

add_custom_command(OUTPUT ${kv_bundle_stamp}
  COMMAND ${CMAKE_COMMAND} -E echo "resources ${kv_resource_list_hash}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kv_bundle_partial}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${kv_bundle_partial}
  COMMAND kavelin-bundle-tool icons ${kv_bundle_partial}/images
  COMMAND kavelin-bundle-tool fontpack ${kv_bundle_partial}/FontFile.zip ${KV_FONTPACK_FONT}
  COMMAND kavelin-bundle-tool watermarks ${kv_bundle_partial} ${kv_watermark_sources}
  COMMAND kavelin-bundle-tool appintro ${kv_bundle_partial}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KV_LOOKS_DIR} ${kv_bundle_partial}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KV_BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E rename ${kv_bundle_partial} ${KV_BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${kv_bundle_stamp}
  DEPENDS ${kv_resource_files} ${kv_watermark_files} kavelin-bundle-tool ${kv_looks_stamp} ${KV_FONTPACK_FONT}
  COMMENT "Assembling the app bundle in ${KV_BUNDLE_DIR}"
  VERBATIM)
add_custom_target(kv_bundle DEPENDS ${kv_bundle_stamp})

# The development server's sample watermark packs, made the same way beside the bundle.
string(SHA1 kv_watermark_list_hash "${kv_watermark_files}")
set(kv_packs_stamp ${CMAKE_BINARY_DIR}/devserver-packs.stamp)
set(kv_packs_partial ${KV_DEVSERVER_PACKS_DIR}.partial)
add_custom_command(OUTPUT ${kv_packs_stamp}
  COMMAND ${CMAKE_COMMAND} -E echo "watermark sources ${kv_watermark_list_hash}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kv_packs_partial}
  COMMAND kavelin-bundle-tool watermark-packs ${kv_packs_partial} ${kv_watermark_sources}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KV_DEVSERVER_PACKS_DIR}
  COMMAND ${CMAKE_COMMAND} -E rename ${kv_packs_partial} ${KV_DEVSERVER_PACKS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${kv_packs_stamp}
  DEPENDS ${kv_watermark_files} kavelin-bundle-tool
  COMMENT "Making the development server's sample watermark packs in ${KV_DEVSERVER_PACKS_DIR}"
  VERBATIM)
add_custom_target(kv_devserver_packs DEPENDS ${kv_packs_stamp})
