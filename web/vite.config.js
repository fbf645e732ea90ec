import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  plugins: [vue()],
  base: '/',
  // One bundle of script, about 340 kB, under Vite's default warning limit
  // of 500 kB: the page installs only the controls it uses (src/controls.js),
  // so a warning while building means something large came into it.
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.js', 'tests/unit/**/*.test.js'],
    // On a busy machine a jsdom test was seen to take 6 s: the default 5 s
    // limit is no goal of these tests, only a guard against a hang.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
})
