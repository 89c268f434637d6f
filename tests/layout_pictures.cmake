# Every sprite of the packaged layouts whose size differs from its picture: a sprite draws its
# picture at the picture's own size, so such a size misplaces it.
slots_add_test(layout_picture_size_tests content/layoutpictures rapidjson_headers)
if(TARGET layout_picture_size_tests)
    target_compile_definitions(layout_picture_size_tests PRIVATE
        SLOTS_CONTENT_DIR="${SLOTS_CONTENT_DIR}"
        SLOTS_PACKAGED_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
    add_dependencies(layout_picture_size_tests generated_content)
endif()
