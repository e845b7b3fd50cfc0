# The fp_contract check (fp_contract.cc), shared by both consumer projects: a caller's file built
# optimised and, where the compiler has the option, with -mfma, so that it would contract
# floating-point arithmetic unless planar::planar's usage requirements forbid it. Run it only on a
# CPU with fused multiply-add.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-mfma PLANAR_CONSUMER_ACCEPTS_MFMA)
add_executable(fp_contract ${CMAKE_CURRENT_LIST_DIR}/fp_contract.cc)
target_link_libraries(fp_contract PRIVATE planar::planar)
target_compile_options(fp_contract PRIVATE -O2 $<$<BOOL:${PLANAR_CONSUMER_ACCEPTS_MFMA}>:-mfma>)
