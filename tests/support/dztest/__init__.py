"""What the Python tests share: running the utility and the simulator
(programs), the images the example files must give (images), and the
transcript format (transcripts). The tests find it on PYTHONPATH, which
CMake and scripts/soak.sh set to tests/support."""
