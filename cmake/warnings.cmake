# Common compile settings for every target of the project.
add_library(kelvora_warnings INTERFACE)
target_compile_options(kelvora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(KELVORA_WERROR)
    target_compile_options(kelvora_warnings INTERFACE -Werror)
endif()
# Library assertions stay on in every build: out-of-range indexing aborts instead of corrupting.
target_compile_definitions(kelvora_warnings INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)

if(KELVORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
