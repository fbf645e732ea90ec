import { createApp } from 'vue'
import { createPinia } from 'pinia'
// Only the controls the page uses, each with its own styles: the whole library
// would make a bundle several times larger to parse and run at every start.
import {
  ElButton,
  ElIcon,
  ElInput,
  ElInputNumber,
  ElTable,
  ElTableColumn,
  ElTag,
} from 'element-plus'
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
for (const control of [ElButton, ElIcon, ElInput, ElInputNumber, ElTable, ElTableColumn, ElTag]) app.use(control)
app.mount('#app')
