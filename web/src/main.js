import { createApp } from 'vue'
import { createPinia } from 'pinia'
import { controls } from './controls.js'
// Each control's own styles, for the controls in controls.js.
import 'element-plus/es/components/button/style/css'
import 'element-plus/es/components/icon/style/css'
import 'element-plus/es/components/input/style/css'
import 'element-plus/es/components/input-number/style/css'
import 'element-plus/es/components/table/style/css'
import 'element-plus/es/components/table-column/style/css'
import 'element-plus/es/components/tag/style/css'
import './style.css'
import App from './App.vue'

const app = createApp(App).use(createPinia())
for (const control of controls) app.use(control)
app.mount('#app')
