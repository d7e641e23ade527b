"""Prints the ratios the benchmarks exist for, from Google Benchmark's JSON output."""
import json
import sys

# (what, measured benchmark, reference benchmark, target ratio or None)
RATIOS = [
    ("window open vs core pass (200k objects)", "BM_WindowOpen", "BM_CoreDecodeAndClassify", 3.0),
    ("core pass vs memcpy (200k objects)", "BM_CoreListPass", "BM_MemcpyOfTheSameFile", 10.0),
    ("tarnwick-cli list vs the I/O floor (200k objects)", "BM_CliList200k", "BM_ListIoFloor200k",
     10.0),
    ("format-22 core pass vs memcpy (200k objects)", "BM_ModelListPass/trees:0",
     "BM_MemcpyOfTheFormat22File", 10.0),
    ("format-22 open, type trees vs stripped", "BM_ModelListPass/trees:1",
     "BM_ModelListPass/trees:0", 2.0),
    ("Extract All vs plain copy (2k DXT5 + 20k texts)", "BM_ExtractAll_2000Dxt5_20000Texts/convert:1",
     "BM_PlainCopy_SameFiles/dds:1", 1.5),
    ("Extract All, no conversion, vs plain copy", "BM_ExtractAll_2000Dxt5_20000Texts/convert:0",
     "BM_PlainCopy_SameFiles/dds:0", 1.5),
    ("RGBA32 4096² conversion vs memcpy (kept buffer)", "BM_ConvertRgba32_4096IntoKeptBuffer",
     "BM_MemcpyRgba32_4096", 3.0),
    ("RGBA32 4096² conversion vs copy (new buffer)", "BM_ConvertRgba32_4096",
     "BM_CopyRgba32_4096IntoNewBuffer", 3.0),
    ("window preview, click to drawn vs decode (2048² DXT5)", "BM_PreviewWindowClickToDrawn/mips:0",
     "BM_PreviewWindowDecodeOnly/mips:0", 2.0),
    ("window preview with mips vs decode", "BM_PreviewWindowClickToDrawn/mips:1",
     "BM_PreviewWindowDecodeOnly/mips:1", 2.0),
    ("core preview path vs decode (2048² DXT5)", "BM_PreviewClickToBuffer/mips:0",
     "BM_PreviewDecodeDxt5Only/mips:0", 2.0),
    ("core preview path with mips vs decode", "BM_PreviewClickToBuffer/mips:1",
     "BM_PreviewDecodeDxt5Only/mips:1", 2.0),
    ("bundle open vs its LZ4HC blocks alone (200k objects)", "BM_BundleOpenLz4hc/threads:2",
     "BM_Lz4hcBlocksAlone", 1.5),
    ("bundle open, one thread, vs LZ4HC blocks alone", "BM_BundleOpenLz4hc/threads:1",
     "BM_Lz4hcBlocksAlone", 1.5),
    ("bundle open vs its LZMA block alone (200k objects)", "BM_BundleOpenLzma", "BM_LzmaBlockAlone",
     1.2),
    ("bundle open with its rows vs LZ4HC blocks alone", "BM_BundleListLz4hc", "BM_Lz4hcBlocksAlone",
     1.5),
    ("bundle open with its rows vs LZMA block alone", "BM_BundleListLzma", "BM_LzmaBlockAlone", 1.2),
    ("bundle save vs LZ4HC of its data alone (100 MB)", "BM_BundleSaveLz4hc/threads:2",
     "BM_Lz4hcCompressAlone", 1.5),
    ("bundle save, one thread, vs LZ4HC of its data alone", "BM_BundleSaveLz4hc/threads:1",
     "BM_Lz4hcCompressAlone", 1.5),
    ("DDS import DXT5 vs memcpy of the pixels", "BM_DdsImport/12", "BM_MemcpyOfTheSamePixels", None),
]


# Run options that Google Benchmark appends to a run's name; a ratio names runs without them.
RUN_OPTIONS = ("min_time:", "iterations:", "repeats:", "real_time")


def plain_name(run_name):
    return "/".join(part for part in run_name.split("/") if not part.startswith(RUN_OPTIONS))


def medians(path):
    """Median wall time of every run, in milliseconds, by its name without run options."""
    with open(path, encoding="utf-8") as source:
        results = json.load(source)["benchmarks"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    for result in results:
        if result.get("aggregate_name") == "median":
            times[plain_name(result["run_name"])] = result["real_time"] * scale[result["time_unit"]]
    return times


def main():
    times = medians(sys.argv[1])
    print("Median wall times in ms of three repetitions; a loaded machine widens them.")
    print(f"{'ratio':<54} {'measured':>10} {'reference':>10} {'ratio':>7} {'target':>7}")
    for what, measured, reference, target in RATIOS:
        if measured not in times or reference not in times:
            print(f"{what:<54} {'(not run)':>10}")
            continue
        ratio = times[measured] / times[reference]
        verdict = "" if target is None else ("ok" if ratio <= target else "MISSED")
        target_text = "-" if target is None else f"{target:.1f}x"
        print(f"{what:<54} {times[measured]:>9.2f}  {times[reference]:>9.2f}  {ratio:>6.2f}x"
              f" {target_text:>7} {verdict}")


if __name__ == "__main__":
    main()
