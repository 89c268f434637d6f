# The sprite sheet tests read the gallery's sheet, drawn by tools/contentgen at build time.
if(TARGET engine_sprites_tests AND TARGET gallery_pictures)
    target_compile_definitions(engine_sprites_tests PRIVATE
        SLOTS_GALLERY_ASSETS_DIR="${SLOTS_GALLERY_ASSETS_DIR}")
    add_dependencies(engine_sprites_tests gallery_pictures)
endif()
