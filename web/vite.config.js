import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  plugins: [vue()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The whole control library ships in the one bundle on purpose.
    chunkSizeWarningLimit: 1500,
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
